#pragma once
// Game data attached to one room of the world: two script events and a linked object, handed to
// the room when the instance is set up and taken back when it goes.
//
// Type "gcRoomInstance", "Room Instance", id 544, parent cObject, folder "RoomInstances",
// extension "rmi", flags 2 (kept inside its map's or region's file); its group gcRoomInstanceGroup
// (id 545). The record is a version-1 block (1 only): the cObject part, the room handle, the link
// handle and the two events' records; then the instance is set up (without the base call).

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "eengine/eworld/eroom.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcRoomInstance : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "RoomInstances";
    static constexpr const char* TYPE_EXTENSION = "rmi";
    static constexpr uint32_t TYPE_FLAGS = 2;

    static cType* Type();

    explicit gcRoomInstance(cBase* owner = nullptr) : cObject(owner) {}
    // The room, when it resolves, forgets this instance.
    ~gcRoomInstance() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // With callBase the base first; then the room, when it resolves, takes the link and this
    // instance.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject part, the room, the linked object, then both events.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, both handles, both events and the value.
    void CopyFrom(const cBase* source) override;

    cHandleT<eRoom> m_hRoom;
    cHandle m_hLink;
    // Named by their data.
    gcEvent m_aEvents[2] = {gcEvent{this}, gcEvent{this}};
    // Copied with the instance, never stored.
    int32_t m_nValue = 0;
};

cGROUP_CLASS(gcRoomInstanceGroup, gcRoomInstance, 545);
