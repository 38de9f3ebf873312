// A node of the XML document model: an element, text ("xml.text"), comment
// ("xml.comment") or other construct, owning its attributes and children.
#pragma once

#include <string>
#include <vector>

#include "resources/XmlAttribute.h"
#include "resources/XmlNodeKind.h"

class XmlNode {
public:
    XmlNode() = default;
    virtual ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    XmlNodeKind kind() const { return nodeKind; }
    void setKind(XmlNodeKind kind) { nodeKind = kind; }
    std::string name() const { return nodeName; }
    void setName(const std::string& name) { nodeName = name; }
    const std::string& value() const { return nodeValue; }
    void setValue(const std::string& value) { nodeValue = value; }

    XmlNode* parent() const { return parentNode; }
    void setParent(XmlNode* parent) { parentNode = parent; }
    XmlNode* next() const { return nextSibling; }
    void setNext(XmlNode* next) { nextSibling = next; }

    int childCount() const { return static_cast<int>(childList.size()); }
    // Null when index is negative or not below childCount.
    XmlNode* childAt(int index) const;
    const std::vector<XmlNode*>& children() const { return childList; }
    const std::vector<XmlAttribute*>& attributes() const { return attributeList; }

    // The first attribute of exactly that name (case-sensitive), or null.
    XmlAttribute* findAttribute(const std::string& name) const;
    // Searches below this node, never the node itself: a direct child of that
    // name first, then each child's subtree in child order. Null if none.
    XmlNode* findElement(const std::string& name) const;

    // Both take ownership and append; parent and next links are left alone.
    void addAttribute(XmlAttribute* attribute);
    void addChild(XmlNode* child);
    // Appends a new empty element; its parent and next stay null, and the
    // previous last child's next is not updated.
    XmlNode* createChild(const std::string& name);
    // Deletes one child and its subtree, linking the child before it to the
    // one after; false when `child` is not one of this node's.
    bool removeChild(XmlNode* child);

private:
    XmlNodeKind nodeKind = XmlNodeKind::Other;
    std::string nodeName;
    std::string nodeValue;
    std::vector<XmlAttribute*> attributeList;
    std::vector<XmlNode*> childList;
    XmlNode* parentNode = nullptr;
    XmlNode* nextSibling = nullptr;
};
