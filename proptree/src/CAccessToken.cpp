#include "CAccessToken.h"

namespace zv {

namespace {
constexpr CAccessToken g_fullAccessToken(CAccessToken::kRightRead | CAccessToken::kRightWrite);
constexpr CAccessToken g_userToken(CAccessToken::kRightRead);
} // namespace

const CAccessToken& CAccessToken::fullAccess()
{
    return g_fullAccessToken;
}

const CAccessToken& CAccessToken::user()
{
    return g_userToken;
}

} // namespace zv
