/*
 * Holds the single table of boxes allowed mid-transaction, built once on first use and shared by
 * reference.
 */
#include "support/mid_work_boxes.h"

namespace testsupport {

const std::vector<MidWorkBox>& midWorkBoxes() {
  static const std::vector<MidWorkBox> boxes = {
      {"w_sellcard", "是否写卡信息？", "issue: the new card is held while the operator decides on its stripe"},
  };
  return boxes;
}

}  // namespace testsupport
