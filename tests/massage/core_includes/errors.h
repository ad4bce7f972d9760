// A shared header that reaches into a folder: refused.
#pragma once

#include "massage/progress.h"
#include "massage/text/line_list.h"
