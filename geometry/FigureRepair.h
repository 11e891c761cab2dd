#pragma once

class Figure;
class Frame;

// Files may link segments or figures in a loop, which no walk of the tree
// would leave. These cut each loop at the link that closes it: that segment
// becomes a root, that figure hangs on nothing.
void cutParentCycles(Figure& figure);
void cutAttachmentCycles(Frame& frame);
