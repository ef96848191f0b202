// What Escape does in a file window before the keys of its panes see it:
// while the document parses it asks "Do You want cancel parsing ?", while a
// find runs "Do You want cancel finding ?"; a Yes sets the abort request of
// that work. With nothing running the key is the panes' as usual. Interface
// thread (the question is modal).
#pragma once

namespace kv {

class FileDocument;

// True when Escape was taken for a question (whatever the answer).
bool EscapeAsksAbort(FileDocument& document);

}  // namespace kv
