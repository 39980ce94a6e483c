#pragma once
// The sound data of plain sounds. Type "eSoundDataMap", "Sound Data", id 42, parent eSoundData,
// folder "Sounds", extension "snd", own files, made by id. Its record is a version-2 block (2 only)
// around the sound data's.

#include "eengine/eaudio/esounddata.h"

class eSoundDataMap : public eSoundData {
public:
    static constexpr uint32_t VERSION = 2;
    static cType* Type();

    explicit eSoundDataMap(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
