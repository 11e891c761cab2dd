<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>MainWindow</name>
    <message>
        <source>OpenGL Required</source>
        <translation>Se requiere OpenGL</translation>
    </message>
</context>
</TS>
