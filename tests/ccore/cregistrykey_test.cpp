/*
 * Checks how registry keys form their paths, store typed values and refuse bad requests. SetUp
 * points the registry at a new file for each test, and a live cConfigBase then supplies the
 * company and product from which a key builds its path, so most tests create one first. Values go
 * in through the key's own writers, or through SetRaw when a test needs a form those writers do
 * not give. The reads follow one pattern: they report success as a bool, and a missing value or a
 * wrong type leaves the destination as it was.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "ccore/ccoreconfig.h"
#include "ccore/cregistrykey.h"
#include "win32/windows.h"

namespace {

// Taken before any test runs: what keys are built with while no record was ever made.
const std::string s_startupCompanyProduct = cRegistryKey::GetCompanyProduct();

// Each test has its own registry file.
class RegistryKey : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kg_registrykey_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        setenv("KG_REGISTRY_FILE", (m_root + "/registry.txt").c_str(), 1);
    }
    // The variable is removed along with the directory, so no later code is pointed at a file that
    // is gone.
    void TearDown() override {
        unsetenv("KG_REGISTRY_FILE");
        std::system(("rm -rf '" + m_root + "'").c_str());
    }
    // True when the key path exists under HKEY_CURRENT_USER.
    static bool KeyExists(const char* path) {
        // Opens without creating, so asking about a key never brings it into being. The handle is
        // closed again because only the answer matters.
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    // Goes straight to the registry calls, so type and size need not fit each other. The
    // assertions leave only this helper when they fail; the calling test runs on.
    static void SetRaw(const char* path, const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::string m_root;
};

TEST_F(RegistryKey, StartsWithTheDefaultCompanyAndProduct) {
    EXPECT_EQ(s_startupCompanyProduct, "Brackwater LLC\\Krellbane");
}

TEST_F(RegistryKey, PathsComeFromTheRecordAndItsDefaultsAndAreRemembered) {
    {
        cConfigBase config;
        // Empty texts fall back to the defaults one by one. Further down, an empty product next to
        // a set company gives the given company with the default product.
        config.SetCompany("");
        config.SetProduct("");
        cRegistryKey key("sub");
        EXPECT_STREQ(key.GetPath(), "Software\\Brackwater LLC\\Krellbane\\sub");
        EXPECT_EQ(key.GetHandle(), nullptr);  // nothing written yet
        config.SetCompany("Acme");
        config.SetProduct("Rocket");
        EXPECT_STREQ(cRegistryKey("Video").GetPath(), "Software\\Acme\\Rocket\\Video");
        config.SetProduct("");
        // An empty name and no name at all both give the product key itself, without a backslash
        // at the end.
        EXPECT_STREQ(cRegistryKey("").GetPath(), "Software\\Acme\\Krellbane");
        config.SetProduct("Rocket");
        EXPECT_STREQ(cRegistryKey().GetPath(), "Software\\Acme\\Rocket");
    }
    // Without a record the last text stays.
    EXPECT_STREQ(cRegistryKey("Gamepads").GetPath(), "Software\\Acme\\Rocket\\Gamepads");
    EXPECT_STREQ(cRegistryKey::GetCompanyProduct(), "Acme\\Rocket");

    // A new record brings its own defaults and replaces the remembered text, so the key built next
    // no longer has the earlier company and product.
    cConfigBase defaults;
    cRegistryKey key("Video");
    EXPECT_STREQ(key.GetPath(), "Software\\Brackwater LLC\\Krellbane\\Video");
    ASSERT_TRUE(key.WriteInt("Width", 800));
    // The path is asked for in lower case although it was written in mixed case: key names match
    // regardless of case.
    EXPECT_TRUE(KeyExists("software\\brackwater llc\\krellbane\\video"));
    EXPECT_NE(key.GetHandle(), nullptr);
    // The child form is rooted at the open key.
    cRegistryKey child("Mode", key.GetHandle());
    EXPECT_STREQ(child.GetPath(), "Mode");
    ASSERT_TRUE(child.WriteBool("Full", true));
    EXPECT_TRUE(KeyExists("Software\\Brackwater LLC\\Krellbane\\Video\\Mode"));
}

TEST_F(RegistryKey, MissingValuesLeaveTheDefaults) {
    cConfigBase config;
    cRegistryKey key("Video");
    // Each destination starts with a value of its own other than zero, so even a read that merely
    // cleared it would show.
    int32_t i = 7;
    uint32_t u = 8;
    float f = 1.5f;
    bool b = true;
    char text[8] = "keep";
    unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(key.ReadInt("Width", &i));
    EXPECT_FALSE(key.ReadInt("Width", &u));
    EXPECT_FALSE(key.ReadFloat("Gamma", &f));
    EXPECT_FALSE(key.ReadBool("Full", &b));
    EXPECT_FALSE(key.ReadString("Name", text, sizeof(text)));
    EXPECT_FALSE(key.ReadBinary("Pad", bytes, 4));
    ASSERT_TRUE(key.WriteInt("Other", 1));  // the key exists now, the values still do not
    EXPECT_FALSE(key.ReadInt("Width", &i));
    EXPECT_FALSE(key.ReadString("Name", text, sizeof(text)));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(u, 8u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(b);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(bytes[3], 4);
}

TEST_F(RegistryKey, ValuesReadBackInTheirForms) {
    cConfigBase config;
    cRegistryKey key("Video");
    ASSERT_TRUE(key.WriteFloat("Gamma", 0.5f));
    float f = 0;
    EXPECT_TRUE(key.ReadFloat("Gamma", &f));
    EXPECT_EQ(f, 0.5f);
    // A float is stored as its 32-bit pattern, so ReadInt can fetch it too. 0.5 has sign 0,
    // exponent 126 and mantissa 0, and 126 shifted left by 23 is 0x3F000000.
    int32_t raw = 0;
    EXPECT_TRUE(key.ReadInt("Gamma", &raw));
    EXPECT_EQ(raw, 0x3F000000);

    ASSERT_TRUE(key.WriteInt("Negative", -2));
    // Signed and unsigned share one stored form: -2 comes back as 2^32 - 2, which is 0xFFFFFFFE.
    // The lower-case name shows that value names ignore case as well.
    uint32_t u = 0;
    EXPECT_TRUE(key.ReadInt("negative", &u));
    EXPECT_EQ(u, 0xFFFFFFFEu);
    ASSERT_TRUE(key.WriteInt("Seven", 7u));
    bool b = false;
    EXPECT_TRUE(key.ReadBool("Seven", &b));  // any non-zero value
    EXPECT_TRUE(b);
    ASSERT_TRUE(key.WriteBool("Off", false));
    EXPECT_TRUE(key.ReadBool("Off", &b));
    EXPECT_FALSE(b);

    // The text has nine characters and needs ten bytes with its terminator. The buffer of ten
    // takes it, the buffer of nine is refused and keeps its default.
    ASSERT_TRUE(key.WriteString("Name", "Krellbane"));
    char text[10];
    EXPECT_TRUE(key.ReadString("Name", text, sizeof(text)));
    EXPECT_STREQ(text, "Krellbane");
    char shorter[9] = "default";
    EXPECT_FALSE(key.ReadString("Name", shorter, sizeof(shorter)));
    EXPECT_STREQ(shorter, "default");

    const unsigned char pad[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(key.WriteBinary("Pad", pad, 6));
    unsigned char back[7] = {};
    EXPECT_TRUE(key.ReadBinary("Pad", back, 6));
    EXPECT_EQ(std::memcmp(back, pad, 6), 0);
    // The length must equal the stored size exactly. With six bytes stored, asking for five or for
    // seven fails and copies nothing.
    unsigned char other[7] = {9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(key.ReadBinary("Pad", other, 5));
    EXPECT_FALSE(key.ReadBinary("Pad", other, 7));
    EXPECT_EQ(other[0], 9);
    // A null pointer is accepted with size zero, and the empty value then reads back as present.
    ASSERT_TRUE(key.WriteBinary("Empty", nullptr, 0));
    EXPECT_TRUE(key.ReadBinary("Empty", other, 0));
}

TEST_F(RegistryKey, WrongTypesAndSizesLeaveTheDestination) {
    cConfigBase config;
    cRegistryKey key("Mixed");
    ASSERT_TRUE(key.WriteString("Text", "abc"));
    const unsigned char four[4] = {1, 2, 3, 4};
    ASSERT_TRUE(key.WriteBinary("Four", four, 4));
    ASSERT_TRUE(key.WriteInt("Int", 5));
    // A REG_DWORD of only two bytes. The right type alone does not satisfy ReadInt; the size has
    // to be four as well.
    SetRaw("Software\\Brackwater LLC\\Krellbane\\Mixed", "Short", REG_DWORD, "ab", 2);

    int32_t i = 42;
    EXPECT_FALSE(key.ReadInt("Text", &i));
    EXPECT_FALSE(key.ReadInt("Four", &i));  // four bytes, but binary
    EXPECT_FALSE(key.ReadInt("Short", &i));
    EXPECT_EQ(i, 42);
    char text[8] = "keep";
    EXPECT_FALSE(key.ReadString("Int", text, sizeof(text)));
    EXPECT_STREQ(text, "keep");
    unsigned char bytes[4] = {9, 9, 9, 9};
    EXPECT_FALSE(key.ReadBinary("Text", bytes, 4));
    EXPECT_FALSE(key.ReadBinary("Int", bytes, 4));
    EXPECT_EQ(bytes[0], 9);
}

TEST_F(RegistryKey, StringsAreAlwaysTerminatedInTheBuffer) {
    cConfigBase config;
    const char* path = "Software\\Brackwater LLC\\Krellbane\\Raw";
    SetRaw(path, "Bare", REG_SZ, "abc", 3);  // stored without a terminator
    SetRaw(path, "Empty", REG_SZ, "", 0);
    cRegistryKey key("Raw");
    // "Bare" holds three bytes without a terminator. Lengths 8 and 4 have room for the added one.
    // Length 3 holds the bytes but not the terminator, so the text is cut to "ab" and the read
    // fails. Length 2 cannot take the stored bytes and leaves the buffer alone.
    struct Case {
        const char* name;
        int length;
        bool result;
        const char* text;
    } cases[] = {
        {"Bare", 8, true, "abc"},      {"Bare", 4, true, "abc"}, {"Bare", 3, false, "ab"},
        {"Bare", 2, false, "xxxxxxx"}, {"Empty", 1, true, ""},
    };
    for (const Case& c : cases) {
        char buffer[8];
        // Eight bytes include the terminator, so the comparison stays inside the buffer even when
        // the read writes nothing. Refilling for each case keeps results apart.
        std::memcpy(buffer, "xxxxxxx", 8);
        EXPECT_EQ(key.ReadString(c.name, buffer, c.length), c.result) << c.name << " " << c.length;
        EXPECT_STREQ(buffer, c.text) << c.name << " " << c.length;
    }
    char buffer[4] = "abc";
    // A length of zero and a null buffer both give false, although the value exists.
    EXPECT_FALSE(key.ReadString("Bare", buffer, 0));
    EXPECT_FALSE(key.ReadString("Bare", nullptr, 4));
}

TEST_F(RegistryKey, EmptyValueNamesFailButWritesCreateTheKey) {
    cConfigBase config;
    cRegistryKey key("Created");
    EXPECT_FALSE(KeyExists("Software\\Brackwater LLC\\Krellbane\\Created"));
    int32_t i = 3;
    EXPECT_FALSE(key.ReadInt("", &i));
    EXPECT_FALSE(KeyExists("Software\\Brackwater LLC\\Krellbane\\Created"));
    // The key is created before the name is turned down, so a failed write still leaves the key
    // behind. The failed read above did not.
    EXPECT_FALSE(key.WriteInt("", 1));
    EXPECT_TRUE(KeyExists("Software\\Brackwater LLC\\Krellbane\\Created"));
    EXPECT_FALSE(key.WriteString(nullptr, "x"));
    EXPECT_FALSE(key.WriteString("Name", nullptr));
    EXPECT_FALSE(key.ReadInt("", &i));
    EXPECT_FALSE(key.ReadInt(nullptr, &i));
    EXPECT_EQ(i, 3);
}

#if defined(KG_DEBUG)
TEST_F(RegistryKey, DeleteKeyRemovesNestedKeysAndDeleteValueOneValue) {
    cConfigBase config;
    // Three levels below Gamepads, with siblings on the way, so the removal has to descend and
    // cannot stop at the first child.
    for (const char* sub :
         {"Gamepads\\Pad0\\Axes\\X", "Gamepads\\Pad0\\Axes\\Y", "Gamepads\\Pad1", "Gamepads\\Pad0\\B"}) {
        cRegistryKey key(sub);
        ASSERT_TRUE(key.WriteInt("v", 1));
    }
    cRegistryKey keep("Video");
    ASSERT_TRUE(keep.WriteInt("Width", 640));
    ASSERT_TRUE(keep.WriteInt("Height", 480));

    // Stands on the product key, since DeleteKey takes a name relative to its own key.
    cRegistryKey product;
    EXPECT_TRUE(product.DeleteKey("gamepads"));
    EXPECT_FALSE(KeyExists("Software\\Brackwater LLC\\Krellbane\\Gamepads"));
    EXPECT_TRUE(KeyExists("Software\\Brackwater LLC\\Krellbane\\Video"));
    // Already gone, so a second removal reports false. An empty name is refused as well.
    EXPECT_FALSE(product.DeleteKey("Gamepads"));
    EXPECT_FALSE(product.DeleteKey(""));

    EXPECT_TRUE(keep.DeleteValue("width"));
    EXPECT_FALSE(keep.DeleteValue("Width"));
    int32_t value = 0;
    EXPECT_FALSE(keep.ReadInt("Width", &value));
    // The neighbouring value must survive the removal of Width, and its 480 replaces the zero that
    // the failed read left.
    EXPECT_TRUE(keep.ReadInt("Height", &value));
    EXPECT_EQ(value, 480);
}
#endif

}  // namespace
