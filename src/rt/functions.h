#pragma once
// Global functions called by name across the deliverables. A function that takes an object is
// named by a FunctionName<Arg>: the caller hands over an Arg* and the body registered under the
// name receives one, so a hand-over of another type does not compile.
#include <QString>
#include <functional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace rt {
namespace dw {
class DataWindow;
}

template <class Arg>
struct FunctionName {
  const char* name;
};

namespace fn {
// The export: writes a list window's DataWindow into a spreadsheet file the operator names.
inline constexpr FunctionName<dw::DataWindow> f_dw2excel{"f_dw2excel"};
}  // namespace fn

// Functions that take only a text. An empty function removes the name.
using GlobalFunction = std::function<int(const QString& text)>;
void registerFunction(const QString& name, GlobalFunction f);
bool isFunctionRegistered(const QString& name);
// Returns the function's result, or -9 when no function of that name takes only a text.
int callFunction(const QString& name, const QString& text = QString());

namespace detail {
using ErasedFunction = std::function<int(void*, const QString&)>;
void registerErased(const QString& name, std::type_index arg, ErasedFunction f);
int callErased(const QString& name, std::type_index arg, void* object, const QString& text);
}  // namespace detail

// A typed function; an empty function removes the name.
template <class Arg>
void registerFunction(FunctionName<Arg> name, std::function<int(std::type_identity_t<Arg>*, const QString&)> f) {
  detail::ErasedFunction erased;
  if (f) erased = [f = std::move(f)](void* object, const QString& text) { return f(static_cast<Arg*>(object), text); };
  detail::registerErased(QString::fromUtf8(name.name), typeid(Arg*), std::move(erased));
}

// Returns the function's result, or -9 when no function of that name takes an Arg.
template <class Arg>
int callFunction(FunctionName<Arg> name, std::type_identity_t<Arg>* object, const QString& text = QString()) {
  return detail::callErased(QString::fromUtf8(name.name), typeid(Arg*), object, text);
}

}  // namespace rt
