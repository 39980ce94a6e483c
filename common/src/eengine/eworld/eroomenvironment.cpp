/*
 * Holds the fog, sky and weather settings that rooms and room sets refer to by handle. A room's
 * CullContents resolves that handle through FromHandle and calls Cull, which passes the sky on to
 * the s_pCullSky hook. Several rooms can share one environment, so m_nQueryStamp limits the sky to
 * one cull per stamp.
 */
#include "eengine/eworld/eroomenvironment.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"

cCLASS_TYPE(eRoomEnvironment, "Room Environment", 565, cObject);
cCLASS_STARTUP(eRoomEnvironmentGroup);

// Gives null for an empty handle or an object of another class, which callers have to test.
eRoomEnvironment* eRoomEnvironment::FromHandle(cHandle environment) {
    return DynamicCast<eRoomEnvironment>(environment.Get());
}

eRoomEnvironment::eRoomEnvironment(cBase* owner) : cObject(owner) {}

#if !defined(KG_FINAL)
// Read takes the fields back in this order; the transition time travels as its tick count.
void eRoomEnvironment::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block.WriteBool(m_bFogEnabled);
    block.WriteFloat(m_fFogStart);
    block.WriteFloat(m_fFogEnd);
    block.WriteU32(m_nFogColor);
    block << m_hSky;
    block.WriteBool(m_bWeatherEnabled);
    block.WriteInt(m_transitionTime.GetTicks());
    block.End();
}
#endif

bool eRoomEnvironment::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cObject::Read(file, pool);
    if (ok) {
        // Values go into locals first and reach the members only once the block has held to the
        // end, so a record cut short leaves the earlier fog, sky and weather in place.
        const bool fog = block.ReadBool();
        const float start = block.ReadFloat();
        const float end = block.ReadFloat();
        const uint32_t color = block.ReadU32();
        // Resolved in the factory of the pool read into: the scratch handle lives in none.
        cHandle sky;
        sky.Read(block, pool ? pool : cMemPool::GetPool(this));
        const bool weather = block.ReadBool();
        const int32_t ticks = block.ReadInt();
        ok = !block.HasFailed();
        if (ok) {
            SetFog(fog, start, end, color);
            m_hSky = sky;
            m_bWeatherEnabled = weather;
            m_transitionTime = cTime(ticks);
        }
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    return ok;
}

bool eRoomEnvironment::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                               uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit(mark, this, visitor, userValue, options).Reference(m_hSky);
    return result;
}

void eRoomEnvironment::CopyFrom(const cBase* source) {
    const eRoomEnvironment* from = DynamicCast<eRoomEnvironment>(source);
    if (!from || from == this) return;
    cObject::CopyFrom(source);
    m_transitionTime = from->m_transitionTime;
    SetFog(from->m_bFogEnabled, from->m_fFogStart, from->m_fFogEnd, from->m_nFogColor);
    m_hSky = from->m_hSky;
    m_bWeatherEnabled = from->m_bWeatherEnabled;
    // The stamp is copied too, so a copy made after its source was culled is not culled again
    // under that stamp.
    m_nQueryStamp = from->m_nQueryStamp;
}

void eRoomEnvironment::Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins) {
    if (m_nQueryStamp == stamp) return;
    m_nQueryStamp = stamp;
    // Without a hook or a sky nothing is drawn here, but the stamp has been taken all the same.
    if (s_pCullSky && !m_hSky.IsNull()) s_pCullSky(m_hSky, stamp, camera, frustum, bins);
}
