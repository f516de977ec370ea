#pragma once

// The program's version as --version prints it, and the texts that carry it
// in the log and the status line.
#define DORTELGPX_VERSION "0.0.0.2"
#define DORTELGPX_PRODUCT_VERSION "1.0.0.0"
