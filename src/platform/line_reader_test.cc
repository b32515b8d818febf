#include "platform/line_reader.h"

#include <gtest/gtest.h>
