#pragma once

// Builds a parsed definition into its root. Private to the layer.

#include "vcl/Definition.h"

// `binary` says that the tree's lines are offsets in a binary stream.
void ReadComponentTree(TComponent* root, const Definition::ObjectNode& definition, bool binary);
