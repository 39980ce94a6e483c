#pragma once
// The value family's table test: one row per value and string-value class, each checked the same
// way (valuefamily_test.cpp): its type record against the registered type table, the record's round
// trip, the nesting of its base blocks, versions outside its range, its older records laid by hand,
// deep copies, visits and its editor text. The fixture is a game (so that handles in records resolve
// through its groups) with a state machine at hand; values are made in the game's pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/recordbytes.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcgame/stateinfofixture.h"
#include "gcgamecore/gcscript/gcconstant.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

class ValueFamilyTest;

// One visit that ForEach hands to its visitor.
struct ValueVisit {
    cBase* m_pParent;
    cBase* m_pObject;
    bool operator==(const ValueVisit&) const = default;
};

// A record of an older version, laid by hand, and what reading it gives.
struct ValueOldRecord {
    uint32_t m_nVersion;
    // Lays the whole record of the version (its outer block included).
    void (*m_pLay)(ValueFamilyTest& test, cRecordBytes& bytes);
    // Fills an object as the record should read; null: the row's filler.
    void (*m_pExpect)(ValueFamilyTest& test, cBase& object) = nullptr;
};

// One class of the family.
struct ValueFamilyRow {
    // The test's name.
    const char* m_sName;
    cType* (*m_pType)();
    uint32_t m_nVersion;
    uint32_t m_nOldest;
    // Sets every field to a value other than its default, owned children present; answers what the
    // object owns or names, in record order.
    std::vector<cBase*> (*m_pFill)(ValueFamilyTest& test, cBase& object);
    // The filled object's Describe text.
    const char* m_sDescribe;
    std::vector<ValueOldRecord> m_old;
};

// The row's name in test reports.
inline void PrintTo(const ValueFamilyRow& row, std::ostream* out) { *out << row.m_sName; }

// Counts its evaluations; its value is a field.
class tValCounter : public gcExpressionT<tValCounter, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "tValCounter";
    static constexpr const char* DISPLAY_NAME = "Counter";
    static constexpr int TYPE_ID = TESTTYPE_VALUECOUNTER;

    explicit tValCounter(cBase* owner = nullptr, float value = 0.0f)
        : gcExpressionT(owner), m_fValue(value) {}
    float Execute() override {
        ++m_nRuns;
        return m_fValue;
    }

    float m_fValue;
    int m_nRuns = 0;
    struct Record;
};
struct tValCounter::Record : cRecord<tValCounter, gcValue, 1, 1, cField<&tValCounter::m_fValue>> {};

class ValueFamilyTest : public StateInfoTest {
public:
    static constexpr uint32_t TRAILER = 0x5EA1ED00;
    // Game groups of the objects that values name.
    static constexpr int GROUP_VARIABLES = 6;
    static constexpr int GROUP_CONSTANTS = 7;
    static constexpr int GROUP_EXTERNALVARIABLES = 14;
    static constexpr int GROUP_STRINGTABLES = 12;
    static constexpr int GROUP_TABLETEMPLATES = 16;
    static constexpr uint32_t FIELD_END = 0xF1E1DE4D;

    // A new object of the class in the game's pool.
    cBase* NewOf(const cType* type) { return type->New(&m_gamePool, nullptr); }
    template <class T>
    T* Make(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    gcValNumber* Number(float value, cBase* owner = nullptr) {
        gcValNumber* number = Make<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    tValCounter* Counter(float value, cBase* owner = nullptr) {
        tValCounter* counter = Make<tValCounter>(owner);
        counter->m_fValue = value;
        return counter;
    }
    gcConstant* Constant(const char* name, float value) {
        return Named<gcConstant>(GROUP_CONSTANTS, 0xC0, name, value);
    }
    gcVariable* Variable(const char* name, float value) {
        return Named<gcVariable>(GROUP_VARIABLES, 0xC1, name, value);
    }
    gcExternalVariable* ExternalVariable(const char* name, float value) {
        return Named<gcExternalVariable>(GROUP_EXTERNALVARIABLES, 0xC2, name, value);
    }

    // A string of the text in the string table of the name, each made on first use (the table with
    // its own GUID).
    gcStringRef String(const char* table, const char16_t* text) {
        gcStringRef& known =
            m_strings[std::string(table) + "." + std::to_string(std::u16string(text).size()) +
                      std::string(text, text + std::u16string(text).size())];
        if (known.GetOwner()) return known;
        gcStringTable*& found = m_tables[table];
        if (!found) found = Add<gcStringTable>(GROUP_STRINGTABLES, cGUID(0xC3, ++m_nNamed), table);
        auto* string = Make<gcString>(found);
        string->SetText(text);
        gcStringRef ref;
        found->AddString(string, ref);
        known = ref;
        return ref;
    }
    // The table template of the name (made on first use) with rows and no columns.
    gcTableTemplate* Table(const char* name, int rows) {
        gcTableTemplate*& table = m_templates[name];
        if (!table) table = Add<gcTableTemplate>(GROUP_TABLETEMPLATES, cGUID(0xC4, ++m_nNamed), name);
        table->SetNumRows(rows);
        return table;
    }
    // The bytes of a field as a block holds them (a handle or string reference, say).
    template <class T>
    std::vector<uint8_t> FieldBytes(const T& value) {
        {
            cFile file;
            EXPECT_TRUE(file.Create(Path("field.obj").c_str()));
            cWriteBlock block(file, 1);
            block << value;
            block.WriteU32(FIELD_END);
            block.End();
            file.Close();
        }
        std::ifstream in(Path("field.obj"), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Behind the file's header and the block's: the field, the end word, padding, the end magic.
        for (size_t end = bytes.size() >= 4 ? bytes.size() - 4 : 0; end >= 20 + 4; --end) {
            uint32_t word;
            std::memcpy(&word, bytes.data() + end - 4, 4);
            if (word == FIELD_END)
                return std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + long(end) - 4);
        }
        ADD_FAILURE() << "the field's end word is missing";
        return {};
    }

    // Entry i of the game's message enumeration "Messages" (entries "E0"..).
    static gcEnumerationEntryRef Message(int i) { return Entry(i); }

    // The object's record: the bytes between the file's header and its end.
    std::vector<uint8_t> Written(const cBase& object) {
        {
            cFile file;
            EXPECT_TRUE(file.Create(Path("written.obj").c_str()));
            object.Write(file);
            file.Close();
        }
        std::ifstream in(Path("written.obj"), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_GE(bytes.size(), 12u);
        if (bytes.size() < 12) return {};
        return std::vector<uint8_t>(bytes.begin() + 8, bytes.end() - 4);
    }
    // Reads the object from a file of the record's bytes and a trailer record; checks that the read
    // ends right behind the record and that the trailer still reads. The object's answer.
    bool ReadRecord(const std::vector<uint8_t>& record, cBase& object) {
        {
            cFile file;
            EXPECT_TRUE(file.Create(Path("read.obj").c_str()));
            file.Write(record.data(), uint32_t(record.size()));
            cWriteBlock trailer(file, 1);
            trailer.WriteU32(TRAILER);
            trailer.End();
            file.Close();
        }
        cFile file;
        EXPECT_TRUE(file.Open(Path("read.obj").c_str()));
        const uint32_t start = file.GetCurrentPos();
        const bool ok = object.Read(file, &m_gamePool);
        EXPECT_EQ(file.GetCurrentPos(), start + record.size())
            << "the read stops elsewhere than the record's end";
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), TRAILER);
        trailer.End();
        file.Close();
        return ok;
    }
    // The hand-laid record's bytes as they stand behind a file's header.
    static std::vector<uint8_t> Laid(const cRecordBytes& bytes) { return bytes.At(8); }

    // The base blocks of a value record, as the classes of the family lay them: the gcLValue block
    // around the gcValue block around the gcExpression block, or the gcValue block alone around the
    // expression's.
    static void ValueBase(cRecordBytes& bytes, bool lvalue) {
        if (lvalue) bytes.Block(1);
        bytes.Block(1).Block(1).End().End();
        if (lvalue) bytes.End();
    }
    // An owned number's record.
    static void NumberRecord(cRecordBytes& bytes, float value) {
        bytes.Object(gcValNumber::TYPE_ID).Block(1);
        ValueBase(bytes, false);
        bytes.Float(value).End();
    }

    // The visits of the object's ForEach with the mark.
    static std::vector<ValueVisit> Visits(cBase& object, uint32_t mark, cBase* parent) {
        std::vector<ValueVisit> visits;
        object.ForEach(mark, parent, &Record, reinterpret_cast<uintptr_t>(&visits), 0);
        return visits;
    }

private:
    template <class T>
    T* Named(int group, uint32_t kind, const char* name, float value) {
        T* object = Add<T>(group, cGUID(kind, ++m_nNamed), name);
        object->SetValue(value);
        return object;
    }
    static bool Record(cBase* parent, cBase* object, uintptr_t user) {
        reinterpret_cast<std::vector<ValueVisit>*>(user)->push_back({parent, object});
        return true;
    }
    std::string Path(const char* name) const { return m_dir / name; }

    uint32_t m_nNamed = 0;
    std::map<std::string, gcStringTable*> m_tables;
    std::map<std::string, gcStringRef> m_strings;
    std::map<std::string, gcTableTemplate*> m_templates;
};
