/*
 * Keeps one process-wide table of named functions, keyed by the lowercased name so that calls
 * ignore case. Each entry records the argument type it was registered with. An unknown name, or
 * one registered for another argument type, gives -9. Text-only functions use typeid(void) and a
 * null object.
 */
#include "rt/functions.h"

#include <map>
#include <utility>

namespace rt {

namespace {
struct Entry {
  std::type_index arg;
  detail::ErasedFunction f;
};
std::map<QString, Entry>& functions() {
  static std::map<QString, Entry> f;
  return f;
}
}  // namespace

namespace detail {
void registerErased(const QString& name, std::type_index arg, ErasedFunction f) {
  if (!f) {
    functions().erase(name.toLower());
    return;
  }
  functions().insert_or_assign(name.toLower(), Entry{arg, std::move(f)});
}

int callErased(const QString& name, std::type_index arg, void* object, const QString& text) {
  auto it = functions().find(name.toLower());
  // The type check keeps the void* from reaching a body that expects another type.
  if (it == functions().end() || it->second.arg != arg) return -9;
  return it->second.f(object, text);
}
}  // namespace detail

void registerFunction(const QString& name, GlobalFunction f) {
  detail::ErasedFunction erased;
  if (f) erased = [f = std::move(f)](void*, const QString& text) { return f(text); };
  detail::registerErased(name, typeid(void), std::move(erased));
}

// True for a name of any argument type, so callFunction may still return -9 for it.
bool isFunctionRegistered(const QString& name) { return functions().contains(name.toLower()); }

int callFunction(const QString& name, const QString& text) {
  return detail::callErased(name, typeid(void), nullptr, text);
}

}  // namespace rt
