#include "points/xls/n_xls_format.h"

n_xls_format::n_xls_format() : invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}

n_xls_format::~n_xls_format() = default;
