// The classic binary form of a stored definition, read into the same tree
// as the text syntax.

#include "vcl/Definition.h"

namespace Definition {

bool IsBinary(std::string_view data)
{
  return data.starts_with("TPF0") || data.starts_with("\xFF\x0A\x00");
}

ObjectNode ParseBinary(std::string_view)
{
  throw EReadError("Offset 0: Binary definitions are not read yet");
}

}
