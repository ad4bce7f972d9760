// One of the core's own files, which may use every folder: nothing refused.
#include "massage/message_box_text.h"
#include "massage/passes/copy_run.h"
