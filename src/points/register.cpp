#include "points/register.h"

void points_register() {}
