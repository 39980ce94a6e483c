/*
 * Saves and loads a texture map, whose platform data follows the fields inside the same block, and
 * builds the path of its TGA image from its name. Reading runs through Record, which ends in
 * AfterFields, where the platform data is loaded. Changes to the name or the fields are followed
 * by OnDataChanged.
 */
#include "eengine/erender/etexturemap.h"

#include "ccore/cclass.h"
#include "ccore/ccore.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"
#include "ccore/cmempool.h"
#include "ccore/cpath.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"

// Written by hand: the platform block follows the fields inside the block.
struct eTextureMap::Record : cRecord<eTextureMap, eTexture, eTextureMap::VERSION, eTextureMap::VERSION,
                                     cField<&eTextureMap::m_bMipMapped>, cField<&eTextureMap::m_nReserved>,
                                     cOnRead<&eTextureMap::AfterFields>> {};
cCLASS_TYPE(eTextureMap, "Texture Map", 12, eTexture);

eTextureMap::eTextureMap(cBase* owner) : eTexture(owner) {}

eTextureMap::~eTextureMap() { ReleasePlatformData(); }

#if !defined(KG_FINAL)
void eTextureMap::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eTexture::Write(file);
    block << m_bMipMapped << m_nReserved;
    // Must stay after the fields and before the block ends, because AfterFields reads the data at
    // that position.
    WritePlatformData(file);
    block.End();
}
#endif

bool eTextureMap::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void eTextureMap::AfterFields(cReadBlock& block) {
    // After a failure the file position cannot be relied on, so no platform data is read from it.
    if (block.HasFailed()) return;
    OnDataChanged();
    cMemPool* pool = cMemPool::GetPool(this);
    // Platform data goes into the pool that holds this object, or into the global pool if there is
    // none.
    ReadPlatformData(block.GetFile(), pool ? pool : cMemPool::GetGlobal());
}

void eTextureMap::CopyFrom(const cBase* source) {
    Record::CopyFrom(*this, source);
    OnDataChanged();
}

void eTextureMap::GetDataFilePath(int, cFixedString& out) const {
    // A map that is not external passes NO_LANGUAGE, which makes GetImagePath leave out the
    // language folder; NO_PLATFORM does the same for the platform.
    const int language = IsExternal() ? cLanguage::Get(cLanguage::TYPE_TEXT) : NO_LANGUAGE;
    const int platform = IsPlatformSpecific() ? cCore::GetPlatform() : NO_PLATFORM;
    GetImagePath(platform, language, out);
}

void eTextureMap::GetImagePath(int platform, int language, cFixedString& out) const {
    out.Clear();
    // A map without a name has no file, and the path stays empty.
    if (!NeedsDataFile()) return;
    out.Format("TGAs/");
    // The language folder comes before the platform folder. For code en, platform name PC and map
    // name wall the path is TGAs/en/PC/wall.tga; with neither it is TGAs/wall.tga.
    if (language >= 0 && language < NO_LANGUAGE) out.AppendFormat("%s/", cLanguage::GetCode(language));
    if (platform >= 0 && platform < NO_PLATFORM) {
        const char* name = cCore::GetPlatformName(platform);
        out.AppendFormat("%s/", name ? name : "");
    }
    out.AppendFormat("%s.tga", GetName());
}

void eTextureMap::GetImageFullPath(cFixedString& out) const {
    out.Clear();
    if (!NeedsDataFile()) return;
    cFixedString path;
    // The full path always names the image that is common to all languages and platforms.
    GetImagePath(NO_PLATFORM, NO_LANGUAGE, path);
    out.Format("%s/%s", cFileSystem::GetDataRoot(), path.c_str());
}

bool eTextureMap::NeedsDataFile() const { return !GetNameRecord().IsEmpty(); }

void eTextureMap::SetNameFromFile(const char* path) {
    cFixedString title;
    // A null path is treated as an empty one, so the title is taken from an empty string.
    cPathGetFileTitle(path ? path : "", &title);
    SetName(title.c_str());
    OnDataChanged();
}
