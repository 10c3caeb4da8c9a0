/*
 * Maps the stored [pref_mode] and [hybrid] numbers to list entries and back; reading loses detail,
 * since 9 and 1-without-hybrid both show as 1X Only, while writing 1X Only stores 9 and 0.
 */
#include "ui/config/CPrefModeChoice.h"

namespace brivex {

CPrefModeChoice::Entry CPrefModeChoice::FromProfile(int prefMode, int hybrid)
{
    if (prefMode == 1)
        return hybrid == 1 ? kHybrid : kOneXOnly;
    if (prefMode == 9)
        return kOneXOnly;
    return kBroadBandOnly;
}

CPrefModeChoice::SStored CPrefModeChoice::ToProfile(Entry entry)
{
    switch (entry) {
    case kHybrid:
        return {"1", "1"};
    case kOneXOnly:
        return {"9", "0"};
    case kBroadBandOnly:
        break;
    }
    return {"10", "0"};
}

bool CPrefModeChoice::Locked(int prefMode, int hybrid)
{
    return prefMode == 1 && hybrid != 1;
}

}  // namespace brivex
