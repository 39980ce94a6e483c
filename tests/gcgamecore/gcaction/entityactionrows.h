#pragma once
// The family table's rows of the entity actions: spawning, activation, partial controllers and
// attachment. Included by actionfamily.h, whose helpers it uses.

#include "gcgamecore/gcaction/gcdoentityactivate.h"

inline void tEntityRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoEntityActivate>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntityActivate>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
            x.m_mask = eCollisionMask(5);
            x.m_nTargetKind = 0;
            x.m_nOperation = gcDoEntityActivate::OP_DESTROY;
            x.m_time.Set(tConst(o, 2.0f));
        },
        "<Participant3>.?\?\?(, over 2 seconds )", "<Participant3>.?\?\?(, over 2 seconds )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntityActivate>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_entity.Write(file);
            block.WriteU32(x.m_mask.Get());
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_time.Get());
            block.WriteInt(x.m_nTargetKind);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntityActivate>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, x.m_time.Get()};
    };
    rows.push_back(row);
}
