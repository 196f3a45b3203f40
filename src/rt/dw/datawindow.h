#pragma once
// The whole DataWindow layer: definitions, buffers, the control and printing. A file that
// needs only one of them includes that one.
#include "rt/dw/buffers.h"
#include "rt/dw/definition.h"
#include "rt/dw/print.h"
#include "rt/dw/view.h"
