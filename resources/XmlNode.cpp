// XmlNode: ownership of the tree and the linear name lookups.
#include "resources/XmlNode.h"

#include <cstddef>

// Each node owns its attributes and children, so deleting the root frees the whole tree
// recursively.
XmlNode::~XmlNode() {
    for (XmlAttribute* attribute : attributeList) delete attribute;
    for (XmlNode* child : childList) delete child;
}

XmlNode* XmlNode::childAt(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return childList[static_cast<size_t>(index)];
}

XmlAttribute* XmlNode::findAttribute(const std::string& name) const {
    for (XmlAttribute* attribute : attributeList) {
        if (attribute->name() == name) return attribute;
    }
    return nullptr;
}

// Direct children are checked first, then each child's subtree in turn: if child A holds a
// grandchild "x" and child B is itself "x", B is returned.
XmlNode* XmlNode::findElement(const std::string& name) const {
    for (XmlNode* child : childList) {
        if (child->nodeName == name) return child;
    }
    for (XmlNode* child : childList) {
        if (XmlNode* found = child->findElement(name)) return found;
    }
    return nullptr;
}

void XmlNode::addAttribute(XmlAttribute* attribute) {
    if (attribute) attributeList.push_back(attribute);
}

void XmlNode::addChild(XmlNode* child) {
    if (child) childList.push_back(child);
}

XmlNode* XmlNode::createChild(const std::string& name) {
    XmlNode* child = new XmlNode;
    child->setKind(XmlNodeKind::Element);
    child->setName(name);
    childList.push_back(child);
    return child;
}

bool XmlNode::removeChild(XmlNode* child) {
    for (size_t i = 0; i < childList.size(); ++i) {
        if (childList[i] != child) continue;
        // The earlier sibling is relinked only when its next already points here, since
        // createChild and addChild leave next links unset; otherwise it would keep pointing at the
        // deleted node.
        if (i > 0 && childList[i - 1]->next() == child) childList[i - 1]->setNext(child->next());
        childList.erase(childList.begin() + static_cast<std::ptrdiff_t>(i));
        // The child and its subtree are freed, so any pointer held to them dangles.
        delete child;
        return true;
    }
    return false;
}
