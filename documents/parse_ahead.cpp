#include "documents/parse_ahead.h"

#include <libxml/parser.h>

void prepareParsers() { xmlInitParser(); }
