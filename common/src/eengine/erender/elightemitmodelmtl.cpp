/*
 * Adds an emission scale and colour to the one-pass model material, with reading, writing and
 * copying all passed on to one field record.
 */
#include "eengine/erender/elightemitmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// PrepareForPlatform stands after both fields, so that it runs with the scale and colour already
// read.
struct eLightEmitModelMtl::Record
    : cRecord<eLightEmitModelMtl, eOnePassModelMtl, eLightEmitModelMtl::VERSION, eLightEmitModelMtl::VERSION,
              cField<&eLightEmitModelMtl::m_fEmitScale>, cField<&eLightEmitModelMtl::m_emitColor>,
              cOnRead<&eLightEmitModelMtl::PrepareForPlatform>> {};
cCLASS_TYPE(eLightEmitModelMtl, "Light Emit Model Material", 83, eOnePassModelMtl);

#if !defined(KG_FINAL)
void eLightEmitModelMtl::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool eLightEmitModelMtl::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void eLightEmitModelMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
