#pragma once

class Hub;
class Properties;

// Wires the panel to the services: it follows their notices and takes their
// orders as the live properties view, every edit signal of the panel goes to
// the service that applies it, and the panel is filled once.
void setProperties(Hub& hub, Properties* panel);
