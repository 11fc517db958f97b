// Loading one text resource, for the String and UniString constructors.
#pragma once

#include "kbu/oustring.h"

class ResId;

namespace cxres {

// The text of resource `id` when it is a text resource of an existing
// manager; the empty string otherwise.
kbu::OUString loadText(const ResId& id);

}  // namespace cxres
