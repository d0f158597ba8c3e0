/*
 * Maps upper-cased names to views of bytes in a registry built on first use; registering a name
 * again replaces its view, and the bytes are not copied.
 */
#include "vcl/Resources.h"

#include "vcl/SysUtils.h"

#include <map>
#include <string>

namespace {

std::map<std::string, TResourceData>& Registry()
{
  static std::map<std::string, TResourceData> registry;
  return registry;
}

}

bool RegisterResource(std::string_view name, TResourceData data)
{
  Registry()[UpperCase(name)] = data;
  return true;
}

TResourceData FindResource(std::string_view name)
{
  const auto found = Registry().find(UpperCase(name));
  return found == Registry().end() ? TResourceData{} : found->second;
}
