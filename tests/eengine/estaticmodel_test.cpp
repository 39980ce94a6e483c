// The models' seams until the models are built: no handle names a static model template, none
// makes a model, and no geom is a dynamic fluid.
#include "eengine/estaticmodel.h"

#include <gtest/gtest.h>

#include "eengine/edynamicfluid.h"

namespace {

TEST(StaticModel, SeamsAnswerNeutrally) {
    EXPECT_FALSE(eStaticModel::IsTemplate(cHandle(0x10003)));
    EXPECT_EQ(eStaticModel::Create(cHandle(0x10003), nullptr), nullptr);
    EXPECT_EQ(eDynamicFluid::FromGeom(nullptr), nullptr);
}

}  // namespace
