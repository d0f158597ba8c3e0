#pragma once

// Builds a parsed definition into its root. Private to the layer.

#include "vcl/Definition.h"

void ReadComponentTree(TComponent* root, const Definition::ObjectNode& definition);
