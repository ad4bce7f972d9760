// A file of text/ that reaches up: both includes are refused.
#include "massage/files/text_file.h"
#include "../passes/copy_run.h"
