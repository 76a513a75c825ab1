// The dialog's controls read through UI Automation (uia_names.cpp).
#pragma once

// Prints each control's name, control type and value as a table; 0 when all
// are what a sighted user reads, 1 with the differences on stderr, 77 when
// this system has no UI Automation client to read them with.
int UiaNames(const char* title);
