#pragma once
// Empties a pick list or catalogue after a confirmation and leaves one placeholder row "无".
// The delete and the insert are one unit: both are committed, or neither stays.
void clear_jfsp();
void clear_zz();
void clear_dw();
void clear_jfdhsp();
void clear_dgy();
