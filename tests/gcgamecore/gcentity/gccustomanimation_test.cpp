// A custom animation's configuration on the network: named by the custom animation's id.
#include <gtest/gtest.h>

#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcnet/gcreplication.h"

namespace {

// Replicates one controller's state from one entity to another through a bit buffer and checks
// which animation configuration arrives. Both passes share the entities and the custom animation,
// and the networked flag set by the second pass stays set, so the unflagged pass has to run first.
TEST_F(ControllerTest, ACustomAnimationsConfigurationTravelsByTheCustomAnimationsId) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    gcEntity* from = MakeEntity(entityTemplate, "From");
    gcEntity* to = MakeEntity(entityTemplate, "To");
    auto* custom = MakeObject<gcEntityCustomAnimation>("Custom");
    custom->GetWrapped()->m_hAnimation = MakeAnimation(600, false);
    // Plays on the sender, writes it as a memcard save, reads the same bytes into the receiver and
    // returns what the receiver was asked to play.
    const auto pass = [&](bool networked) {
        if (networked) custom->AddFlags(cObject::OF_NETWORKED);
        from->GetPrimaryController()->PlayAnimation(custom->GetWrapped(), cTime(60), false);
        uint8_t buffer[128] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
        write.SetOutStream(&writer);
        from->Replicate(write);
        writer.GetNumBytes();
        cBitStreamReader reader(buffer, sizeof(buffer));
        gcReplication read(gcReplication::RVOP_MEMCARD_READ);
        read.SetInStream(&reader);
        to->Replicate(read);
        // Equal offsets mean that the reader took exactly the bits written, also when no id could
        // be sent.
        EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
        return to->GetPrimaryController()->GetRequestedAnimationConfig();
    };
    // Only a networked object is named by its id.
    EXPECT_EQ(pass(false), nullptr);
    EXPECT_EQ(pass(true), custom->GetWrapped());
}

}  // namespace
