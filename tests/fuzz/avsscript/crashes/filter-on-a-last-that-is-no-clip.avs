last=true
Reverse()
