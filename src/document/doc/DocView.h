#pragma once
// A window that shows a document. The document tells its views of every
// change with a hint (0: show everything again, 1: the hint object, a
// system, changed, 3: another section or new content) and an object.
class CObject;

class CDocView {
public:
    virtual ~CDocView() = default;
    virtual void OnUpdate(CDocView* sender, long hint, CObject* hintObject) = 0;
};
