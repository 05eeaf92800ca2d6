#pragma once

#include "foundation/util/operatorcenter.h"

// The shared operator center, as the tests of this folder reach it.
inline OperatorCenter &center()
{
    return *OperatorCenter::shareInstance();
}
