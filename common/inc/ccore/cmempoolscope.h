#pragma once
// Pauses the calling thread's block allocation in a pool for its lifetime: allocations made
// inside are ordinary ones and outlive the block.

class cMemPool;

class cMemPoolScope {
public:
    explicit cMemPoolScope(cMemPool* pool);
    ~cMemPoolScope();
    cMemPoolScope(const cMemPoolScope&) = delete;
    cMemPoolScope& operator=(const cMemPoolScope&) = delete;

private:
    cMemPool* m_pPool;
};
