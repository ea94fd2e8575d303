#include "platform/framework/task.h"

namespace RO50 {

TTask::~TTask() = default;

}  // namespace RO50
