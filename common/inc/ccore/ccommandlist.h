#pragma once
// A list of commands kept sorted by name without case.

class cCommand;

class cCommandList {
public:
    // Adds the command (in no other ring); an equal name asserts "cCommand already added!" and is refused.
    bool Add(cCommand* command);
    // The command of that name, or null.
    cCommand* Find(const char* name) const;
    // The first command in sorted order, or null.
    cCommand* GetFirst() const { return m_pHead; }
    // Prefix search over the list, as cCommand::FindPrefixIn.
    cCommand* FindPrefix(const char* prefix, const cCommand* start, bool forward) const;

private:
    cCommand* m_pHead = nullptr;
};
