#pragma once
// The key of a reflowed page is the document layer's record; the layout names it from here.

#include "document/reflow/reflow_placement.h"
