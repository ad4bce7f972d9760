// A file of text/ that uses only what it may: nothing here is refused.
#pragma once

#include <vector>

#include "massage/errors.h"
#include "massage/store/text_store.h"
#include "massage/text/line_index.h"
