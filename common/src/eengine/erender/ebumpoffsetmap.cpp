/*
 * A texture with a bump flag, a bump scale and platform data, saved together in one block. Read
 * goes through the record, which calls AfterFields for the platform part, while Write puts out the
 * same sequence by hand. The path methods derive the source image from the object's name.
 */
#include "eengine/erender/ebumpoffsetmap.h"

#include "ccore/cclass.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"

// Written by hand: the platform block follows the fields inside the block.
struct eBumpOffsetMap::Record
    : cRecord<eBumpOffsetMap, eTexture, eBumpOffsetMap::VERSION, eBumpOffsetMap::VERSION,
              cField<&eBumpOffsetMap::m_bBumpFlag>, cField<&eBumpOffsetMap::m_fBumpScale>,
              cOnRead<&eBumpOffsetMap::AfterFields>> {};
cCLASS_TYPE(eBumpOffsetMap, "Bump Offset Map", 483, eTexture);

eBumpOffsetMap::eBumpOffsetMap(cBase* owner) : eTexture(owner) {}

#if !defined(KG_FINAL)
void eBumpOffsetMap::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eTexture::Write(file);
    // The order has to match the record: base, flag, scale, then platform data.
    block << m_bBumpFlag << m_fBumpScale;
    WritePlatformData(file);
    block.End();
}
#endif

bool eBumpOffsetMap::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void eBumpOffsetMap::AfterFields(cReadBlock& block) {
    // After a failed read the stream position can't be relied on, so the platform data isn't
    // attempted.
    if (block.HasFailed()) return;
    OnDataChanged();
    ReadPlatformData(block.GetFile());
}

void eBumpOffsetMap::CopyFrom(const cBase* source) {
    Record::CopyFrom(*this, source);
    // m_pData isn't a record field, so it is copied here, and only from another bump offset map.
    if (const eBumpOffsetMap* from = DynamicCast<eBumpOffsetMap>(source)) m_pData = from->m_pData;
}

void eBumpOffsetMap::GetDataFilePath(int, cFixedString& out) const { GetImagePath(out); }

void eBumpOffsetMap::GetImagePath(cFixedString& out) const {
    out.Clear();
    // A map named "rock" gives "HiResTGAs/rock.tga"; an unnamed one gives an empty path.
    if (NeedsDataFile()) out.Format("%s/%s.tga", "HiResTGAs", GetName());
}

void eBumpOffsetMap::GetImageFullPath(cFixedString& out) const {
    cFixedString path;
    GetImagePath(path);
    out.Format("%s/%s", cFileSystem::GetDataRoot(), path.c_str());
}

bool eBumpOffsetMap::NeedsDataFile() const { return !GetNameRecord().IsEmpty(); }
