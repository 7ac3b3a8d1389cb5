/*
 * Checks the record kept for a placed product: building it new or from a saved one, taking over
 * the container's pose, and its XML form. A new record leaves its pose at zero until Serialize,
 * while one made from a saved record writes the saved pose to the transform at once. The XML test
 * works on records without a container.
 */
#include "placement/ProductObject.h"

#include "ar/RoomXml.h"
#include "catalogue/ProductModel.h"
#include "tests/support/ProductContainers.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zelto::test {
namespace {

class ProductObjectTest : public ::testing::Test {
protected:
    ProductObjectTest() {
        models = &s.Create("Models").transform();
        container = &MakeContainer(s.scene(), models);
        s.Load();
    }
    SteppedScene s;
    engine::Transform* models = nullptr;
    ProductObjectContainer* container = nullptr;
};

TEST_F(ProductObjectTest, ANewRecordHoldsAZeroPoseUntilSerializeCopiesTheContainersOnce) {
    ProductObject record("p1", &container->transform(), container, "tag", "type", 15, 4);
    EXPECT_EQ(record.Pos, glm::vec3(0));
    EXPECT_EQ(record.Scale, glm::vec3(0));
    // Here w, x, y and z are all 0, which is no rotation at all, so an unset pose can't be
    // mistaken for the identity with its w of 1.
    EXPECT_EQ(record.Rot, glm::quat(0, 0, 0, 0));
    EXPECT_EQ(record._ruderoverId, 4);
    EXPECT_EQ(record._ruderoverRotation, 15);
    EXPECT_EQ(record.Container(), container);

    container->transform().SetLocalPosition({1, 0, 2});
    container->transform().SetLocalScale({2, 2, 2});
    // Serialize copies the pose and then lets go of the transform. With the link gone, a second
    // call has nothing to copy from, so the later move to 5, 5, 5 stays out.
    record.Serialize();
    EXPECT_EQ(record.Pos, glm::vec3(1, 0, 2));
    EXPECT_EQ(record.Scale, glm::vec3(2));
    EXPECT_EQ(record.LinkedTransform(), nullptr) << "the link is dropped";
    container->transform().SetLocalPosition({5, 5, 5});
    record.Serialize();
    EXPECT_EQ(record.Pos, glm::vec3(1, 0, 2)) << "a second call keeps the first pose";
}

TEST_F(ProductObjectTest, ARecordFromASavedOneKeepsPoseAndProductButNotRoomDesignOrLock) {
    ProductObject saved;
    saved._productID = "p1";
    saved.Pos = {1, 0, 2};
    saved.Rot = glm::quat(2, 0, 0, 0);  // not normalised: the engine keeps it normalised
    saved.Scale = {1, 1, 1};
    saved._ruderoverTag = "dining";
    saved._ruderoverId = 3;
    saved._locked = true;
    // The constructor writes the saved pose to the transform and reads it back, so the rotation of
    // length 2 comes out with w at 2/2 = 1.
    ProductObject record(saved, &container->transform(), container);
    EXPECT_EQ(record._productID, "p1");
    EXPECT_EQ(container->transform().localPosition(), glm::vec3(1, 0, 2));
    EXPECT_EQ(record.Rot, glm::quat(1, 0, 0, 0)) << "read back as the engine keeps it";
    EXPECT_TRUE(record._ruderoverTag.empty());
    EXPECT_EQ(record._ruderoverId, 0);
    EXPECT_FALSE(record._locked);
}

// The stored form: one element per member in declaration order, read back with absent members at their
// defaults.
TEST_F(ProductObjectTest, TheStoredFormListsTheMembersInOrderAndReadsBackWithDefaults) {
    auto record = std::make_shared<ProductObject>();
    record->_productID = "p1";
    record->_globalProductID = "g1";
    record->Pos = {1, 0, 2};
    record->Rot = glm::quat(1, 0, 0, 0);
    record->Scale = {1, 1, 1};
    record->ProductInformation = std::make_shared<ProductModel>();
    record->ProductInformation->ProductId = "p1";
    record->_locked = true;
    std::string xml = platform::ToXml(record, {"ProductObject"});
    size_t at = 0;
    for (const char* member : {"_productID", "_globalProductID", "Pos", "Rot", "eulerAngles", "Scale",
                               "ProductInformation", "_ruderoverTag", "_ruderoverType", "_ruderoverPosOffset",
                               "_ruderoverId", "_ruderoverRotation", "_ruderoverWolrdPos", "_locked"}) {
        // The search starts at the previous hit, so a member written too early isn't found and the
        // order is proved. The pattern has no closing bracket, so self-closed elements match too.
        size_t next = xml.find(std::string("<") + member, at);
        ASSERT_NE(next, std::string::npos) << member << " in order in " << xml;
        at = next;
    }
    // The links to transform and container belong to the running scene, so they must not be
    // written.
    EXPECT_EQ(xml.find("_transform"), std::string::npos);
    EXPECT_EQ(xml.find("_container"), std::string::npos);

    auto read = platform::FromXmlText<std::shared_ptr<ProductObject>>(
        "<ProductObject><_productID>p1</_productID><Pos><x>1</x><y>0</y><z>2</z></Pos></ProductObject>",
        {"ProductObject"});
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read.value()->Pos, glm::vec3(1, 0, 2));
    // Absent text members come back empty, and the container is null until a scene supplies one.
    EXPECT_TRUE(read.value()->_ruderoverTag.empty());
    EXPECT_TRUE(read.value()->_ruderoverType.empty());
    EXPECT_EQ(read.value()->Container(), nullptr);
}

}  // namespace
}  // namespace zelto::test
