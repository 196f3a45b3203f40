/*
 * The reprint window set for redemption journal numbers and layout.
 */
#include "varnel/redeem/w_reprint1.h"

static rt::RegisterWindow reg("w_reprint1", [] { return new w_reprint1; });

w_reprint1::w_reprint1()
    : w_reprint(Kind{"w_reprint1", " :::重打积分兑换小票::: ", "1, 3", "该兑换积分流水号不存在!", false, true, 379}) {}
