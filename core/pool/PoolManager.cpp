#include "core/pool/PoolManager.h"

namespace fh {

PoolManager& PoolManager::Ins() {
    static PoolManager ins;
    return ins;
}

}  // namespace fh
