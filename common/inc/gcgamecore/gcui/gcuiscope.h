#pragma once
// The process-wide current interface manager and current dialog. Opening, closing, updates and
// handler runs set them for their duration, so nested calls see the innermost ones; script
// parameters that name the focused control or a dialog's open copy read them. Main thread only.

class gcUI;
class gcUIDialog;

class gcUIScope {
public:
    // Sets the manager, and the dialog when one is given; the destructor restores both.
    explicit gcUIScope(gcUI* ui, gcUIDialog* dialog = nullptr)
        : m_pOuterUI(s_pUI), m_pOuterDialog(s_pDialog) {
        s_pUI = ui;
        if (dialog) s_pDialog = dialog;
    }
    ~gcUIScope() {
        s_pUI = m_pOuterUI;
        s_pDialog = m_pOuterDialog;
    }
    gcUIScope(const gcUIScope&) = delete;
    gcUIScope& operator=(const gcUIScope&) = delete;

    // Null when none is set.
    static gcUI* GetUI() { return s_pUI; }
    static gcUIDialog* GetDialog() { return s_pDialog; }

private:
    static inline gcUI* s_pUI = nullptr;
    static inline gcUIDialog* s_pDialog = nullptr;
    gcUI* m_pOuterUI;
    gcUIDialog* m_pOuterDialog;
};
