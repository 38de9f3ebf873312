// Twelve seconds of ripples through the show's cast and frame: an effect of
// one's own (RipplesEffect) in a program of one's own (RipplesShow).
// Escape or closing the window ends it early.
//     ripples-show
#include "examples/RipplesShow.h"

int main() {
    RipplesShow show;
    show.run(800, 600, false, "ripples", true, true);
    return show.failed() ? 1 : 0;
}
