#include "CComponentSharedData.h"

#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace zv::test {
namespace {

class CComponentSharedDataTest : public CPropTreeTest
{
};

struct SetterCase
{
    const char* name;
    std::function<int(CComponentSharedData&, const CComponent*)> setToInitial;
    std::function<int(CComponentSharedData&, const CComponent*)> setToOther;
};

class CComponentSharedDataSetter : public CPropTreeTest, public ::testing::WithParamInterface<SetterCase>
{
};

TEST_P(CComponentSharedDataSetter, CountsOnlyRealChangesAndOnlyFromTheClient)
{
    CTestComponent client("client");
    CComponentSharedData& data = *client.sharedData();
    EXPECT_EQ(GetParam().setToInitial(data, &client), 0);
    EXPECT_EQ(data.changeCounter(), 0u);
    EXPECT_EQ(GetParam().setToOther(data, &client), 1);
    EXPECT_EQ(data.changeCounter(), 1u);
    EXPECT_EQ(GetParam().setToOther(data, &client), 0);
    EXPECT_EQ(data.changeCounter(), 1u);

    // A component that only shares the record may not change it.
    const std::string copyName = "sharer";
    auto pSharer = client.clone(nullptr, &copyName, true);
    ASSERT_EQ(pSharer->sharedData().get(), &data);
    try {
        GetParam().setToInitial(data, pSharer.get());
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2004);
        EXPECT_EQ(e.getErrorString(), "No write rights for component 'sharer'");
    }
    try {
        GetParam().setToInitial(data, nullptr);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2029);
        EXPECT_EQ(e.getErrorString(), "CComponentSharedData::setFeature: Invalid 'pClient' pointer detected!");
    }
    EXPECT_EQ(data.changeCounter(), 1u);
    EXPECT_EQ(GetParam().setToOther(data, &client), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CComponentSharedDataSetter,
    ::testing::Values(SetterCase{"DisplayName", [](auto& d, auto* c) { return d.setDisplayName("", c); },
                                 [](auto& d, auto* c) { return d.setDisplayName("Shown", c); }},
                      SetterCase{"DocString", [](auto& d, auto* c) { return d.setDocString("", c); },
                                 [](auto& d, auto* c) { return d.setDocString("Explains", c); }},
                      SetterCase{"Representation", [](auto& d, auto* c) { return d.setRepresentation(crUndefined, c); },
                                 [](auto& d, auto* c) { return d.setRepresentation(crHexNumber, c); }},
                      SetterCase{"UserData", [](auto& d, auto* c) { return d.setUserData(0, c); },
                                 [](auto& d, auto* c) { return d.setUserData(0xFFFFFFFFFFull, c); }},
                      SetterCase{"Visibility", [](auto& d, auto* c) { return d.setVisibility(cvBeginner, c); },
                                 [](auto& d, auto* c) { return d.setVisibility(cvGuru, c); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CComponentSharedDataTest, NullClientIsAcceptedOnlyByARecordWithoutClient)
{
    CComponentSharedData orphan(ctPropInt, 0, nullptr);
    EXPECT_EQ(orphan.setDisplayName("x", nullptr), 1);
    EXPECT_EQ(orphan.setFlag(cfWriteAccess, true, nullptr), 1);
    CTestComponent someone("someone");
    EXPECT_THROW(orphan.setDisplayName("y", &someone), ENoWriteRights);
}

TEST_F(CComponentSharedDataTest, MoreVisibleChildWarnsOncePerLessVisibleList)
{
    auto& outer = addList("outer");
    auto& inner = addList("inner", 0, cfReadAccess, &outer);
    outer.sharedData()->setVisibility(cvGuru, &outer);
    inner.sharedData()->setVisibility(cvGuru, &inner);
    auto& child = addLeaf(inner, "child");
    ASSERT_TRUE(m_log.messages(2).empty());
    child.sharedData()->setVisibility(cvExpert, &child);
    child.sharedData()->setVisibility(cvBeginner, &child);
    EXPECT_EQ(child.sharedData()->visibility(), static_cast<uint32_t>(cvBeginner));
    const auto warnings = m_log.messages(2);
    ASSERT_EQ(warnings.size(), 4u);
    const std::string& last = warnings.back().text;
    EXPECT_EQ(last.rfind("setVisibility(", 0), 0u);
    EXPECT_NE(last.find("): A sub-components visibility should not be greater than the visibility of any list it "
                        "resides in. Sub-Component: child(desired visibility: Beginner), Parent: outer(visibility: "
                        "Guru).\n"),
              std::string::npos)
        << last;
    EXPECT_NE(warnings[2].text.find("Parent: inner(visibility: Guru)"), std::string::npos);
}

TEST_F(CComponentSharedDataTest, ForceCloneFlagIsFixedInsideDerivation)
{
    auto& base = addList("base");
    auto& plain = addLeaf(base, "p");
    auto& other = addList("other");
    auto& free = addLeaf(other, "f");
    EXPECT_EQ(free.sharedData()->setFlag(cfAlwaysForceClone, true, &free), 1);
    EXPECT_EQ(free.sharedData()->setFlag(cfAlwaysForceClone, true, &free), 0);
    auto pDerived = base.derive(nullptr, nullptr);
    try {
        plain.sharedData()->setFlag(cfAlwaysForceClone, true, &plain);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2004);
        EXPECT_EQ(e.getErrorString(), "No write rights for component 'p'");
    }
    // Other flags still change.
    EXPECT_EQ(plain.sharedData()->setFlag(cfDisallowSerialize, true, &plain), 1);
    try {
        plain.sharedData()->setFlag(cfReadAccess, false, nullptr);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorString(), "CComponentSharedData::setFlag: Invalid 'pClient' pointer detected!");
    }
}

TEST_F(CComponentSharedDataTest, CopyTakesEverythingButTheCounter)
{
    CTestComponent source("source");
    CComponentSharedData& data = *source.sharedData();
    data.setDisplayName("Shown", &source);
    data.setDocString("Doc", &source);
    data.setVisibility(cvGuru, &source);
    data.setRepresentation(crBoolean, &source);
    data.setUserData(42, &source);
    CTestComponent newClient("newClient");
    const auto pCopy = data.copyFor(&newClient);
    EXPECT_EQ(pCopy->changeCounter(), 0u);
    EXPECT_EQ(pCopy->client(), &newClient);
    EXPECT_EQ(pCopy->type(), data.type());
    EXPECT_EQ(pCopy->flags(), data.flags());
    EXPECT_EQ(pCopy->displayName(), "Shown");
    EXPECT_EQ(pCopy->docString(), "Doc");
    EXPECT_EQ(pCopy->visibility(), static_cast<uint32_t>(cvGuru));
    EXPECT_EQ(pCopy->representation(), static_cast<uint32_t>(crBoolean));
    EXPECT_EQ(pCopy->userData(), 42u);
}

TEST_F(CComponentSharedDataTest, ClearEntryFlagsKeepsTheOthers)
{
    CComponentSharedData data(ctList, 0x3FFF, nullptr);
    data.clearEntryFlags();
    EXPECT_EQ(data.flags(), 0x3FFFu & ~0x1450u);
}

} // namespace
} // namespace zv::test
