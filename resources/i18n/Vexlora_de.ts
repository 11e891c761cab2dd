<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>MainWindow</name>
    <message>
        <source>OpenGL Required</source>
        <translation>OpenGL erforderlich</translation>
    </message>
</context>
</TS>
