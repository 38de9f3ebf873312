// XmlNode: ownership of the tree and the linear name lookups.
#include "resources/XmlNode.h"

XmlNode::~XmlNode() {
    for (XmlAttribute* attribute : attributes_) delete attribute;
    for (XmlNode* child : children_) delete child;
}

XmlNode* XmlNode::childAt(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

XmlAttribute* XmlNode::findAttribute(const std::string& name) const {
    for (XmlAttribute* attribute : attributes_) {
        if (attribute->name() == name) return attribute;
    }
    return nullptr;
}

XmlNode* XmlNode::findElement(const std::string& name) const {
    for (XmlNode* child : children_) {
        if (child->name_ == name) return child;
    }
    for (XmlNode* child : children_) {
        if (XmlNode* found = child->findElement(name)) return found;
    }
    return nullptr;
}

void XmlNode::addAttribute(XmlAttribute* attribute) {
    if (attribute) attributes_.push_back(attribute);
}

void XmlNode::addChild(XmlNode* child) {
    if (child) children_.push_back(child);
}

XmlNode* XmlNode::createChild(const std::string& name) {
    XmlNode* child = new XmlNode;
    child->setKind(XmlNodeKind::Element);
    child->setName(name);
    children_.push_back(child);
    return child;
}
