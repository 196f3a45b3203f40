#pragma once
// The catalogue lists a card's customer form chooses from: the fuel-card types, the customer
// types of one of them and the salespeople. Each read gives its items in the order read, or
// nothing when the read failed; the failure is told once the read has ended. A list read and
// found empty is no failure.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace issue {

// The fuel-card types (trimmed), those whose text contains `containing` when one is given.
std::optional<QStringList> cardClasses(const QString& containing = QString());
// The customer types (trimmed) of the fuel-card type `cardClass`.
std::optional<QStringList> carClasses(const QString& cardClass);

struct Salesperson {
  QString id;    // trimmed
  QString item;  // as the list shows it: the id, a blank, the name
};
// The employees, highest id first.
std::optional<std::vector<Salesperson>> salespeople();

}  // namespace issue
