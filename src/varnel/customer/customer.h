#pragma once
// The customer row is read in the ground floor, where every subsystem can reach it.
#include "varnel/app/customer_row.h"
